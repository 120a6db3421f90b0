#include "src/main/os_error.h"

#include <string.h>

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU form returns the message, which may or may not be the buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}
