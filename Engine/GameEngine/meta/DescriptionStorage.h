#pragma once

// The zero-filled storage that start-up type registration fills: the descriptions, lock words and
// record tables of the types registered at start-up, which optimised links gather into one region
// (cmake/StartupOrder.cmake). Registration fills most of its pages; taking them one fault at a time
// costs two faults for each page whose first touch is a getter's read (the shared zero page, then a
// copy on the first write), so the region is made resident and writable in one call first.

// Places a zero-filled static in that region, for storage the link cannot find by its name.
#define META_REGISTRATION_STORAGE __attribute__((section(".bss.first_run.meta")))

// Populates the gathered region for writing, once per process. Does nothing where the link did not
// gather it (other builds) or the system cannot populate (the pages then fault in on first touch).
// Changes no byte of the region.
void PrepareDescriptionStorage();
