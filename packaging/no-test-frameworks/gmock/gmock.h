// Stands first on the include path of a build without the tests (BUILD_TESTING=OFF), so that a
// product file that includes a test framework's header fails that build here.
#error "<gmock/gmock.h> is a test framework's header; the product builds without the tests"
