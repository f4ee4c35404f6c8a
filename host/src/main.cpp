/*
 * Passes the command line to the host library and exits with the status it returns.
 */
#include "lib/run.hpp"

int main(int argc, char** argv) { return zel::host::run_desktop_app(argc, argv); }
