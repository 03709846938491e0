#pragma once

namespace quillmar {

// The variable the test runner sets, naming the test it runs, in every unit-test process.
inline constexpr char UnitTestEnvironmentVariable[] = "QUILLMAR_UNIT_TEST";

// Whether this process runs as a unit-test host: the environment holds `UnitTestEnvironmentVariable`,
// whatever its value (an empty one too).
bool isRunningUnitTest();

} // namespace quillmar
