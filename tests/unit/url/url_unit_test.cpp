#include <gtest/gtest.h>

#include "support/url/url.h"
