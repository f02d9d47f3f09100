/*
 * Passes the host's arguments to scrivon::Main and returns its exit status.
 */
#include "core/program.h"

int main(int argc, char** argv) { return scrivon::Main(argc, argv); }
