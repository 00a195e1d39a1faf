#pragma once

// Play messages the audio thread never took (posted, or handed over, when it ended): what their
// channels would have let go at their end is let go here, once the thread has stopped. A stream's
// release function is called, an ambience's copy loses the count the message held.

class MessageQueue;

void ReleaseUntakenPlayMessages(MessageQueue& commands);
