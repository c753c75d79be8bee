// The acdir executable (shell/program_main.h).
#include "shell/program_main.h"

int main(int argc, char** argv) {
  return acdir::programMain(argc, argv);
}
