// The cause of the last failed call of the platform layer on this thread, in words that are the
// same on every system ("permission denied", "no space left on device"): the one wording of a
// system's error, for the batch mode's failure lines and for PathInfo's `problem` alike. Called
// right after the failure, before any other call of the layer.
#ifndef QUELMOR_PLATFORM_SYSTEM_ERROR_TEXT_H_
#define QUELMOR_PLATFORM_SYSTEM_ERROR_TEXT_H_

#include <string>

namespace quelmor::platform {

// Lower case, without a full stop; "error N" for a cause that has no words here.
std::string LastErrorText();

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_SYSTEM_ERROR_TEXT_H_
