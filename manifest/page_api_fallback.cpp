// Stands in for the framework's page API script while the framework library is absent.
#include "framework/page_api.h"

namespace shell {

std::string_view page_api_script() {
  return {};
}

}  // namespace shell
