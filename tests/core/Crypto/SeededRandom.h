#pragma once

// Moved to the shared test support; kept until every test includes it from there.
#include "tests/support/SeededRandom.h"
