#include "tests/support/AsyncTest.h"
