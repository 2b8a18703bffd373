#include "platform/standard_streams.h"

int PrintOut(std::string_view utf8) { return WriteStream(stdout, utf8); }

int PrintError(std::string_view utf8) { return WriteStream(stderr, utf8); }

// A terminal stays when the program ends.
KeepMessagesInSight::~KeepMessagesInSight() {}
