#pragma once

#include <cstdint>

// The level a console line is written at. The console stamps it on the line (as a 32-bit number)
// and hands it to the listeners; the console itself filters nothing by it. Almost every line, errors
// and refused data included, is written at the ordinary level; the others mark the few lines a
// reader may want to tell apart.
enum class LogLevel : int32_t
{
    Ordinary = 0,   // the console's own level: output, script errors, refused data
    Report = 1,     // a subsystem's summary: a stream's collected errors and warnings, memory
                    // pressure, a refused setting, a rule that fired
    Diagnostic = 2, // detail for whoever chases a fault: an unknown stored class, a JSON member
                    // out of order or missing, a member whose type changed
    Warning = 3,    // set without text by a scratch request the heap had to serve, so that what the
                    // caller writes next is classed as worth attention
};
