/*
 * Passes the arguments to HostMain and returns its exit code.
 */
#include "host/host.h"

int main(int argc, char** argv) { return gumo::host::HostMain(argc, argv); }
