// acdir as the crash tests run it: the program with the test kit's kill switch in front of its
// host files, so that ACDIR_TEST_KILL_AT_WRITE=N kills it just before its Nth write.
#include "shell/program_main.h"
#include "testkit/kill_at_write.h"

int main(int argc, char** argv) {
  return acdir::programMain(argc, argv, acdir::killAtWriteInFront());
}
