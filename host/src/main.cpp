#include "lib/run.hpp"

int main() {
  zel::host::run_desktop_app();
  return 0;
}
