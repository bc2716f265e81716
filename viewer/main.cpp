/*
 * Hands the arguments to ViewerMain and returns its exit status.
 */
#include "viewer.h"

int main(int argc, char** argv) { return ViewerMain(argc, argv); }
