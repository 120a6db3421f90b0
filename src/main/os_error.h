// The display text of an operating-system error: "Message (os error N)".
#pragma once

#include <string>

std::string os_error_text(int error_number);
