/*
 * Hands the process to run_shell, which does not come back.
 */
#include "src/main/run_shell.h"

int main() {
  run_shell();
}
