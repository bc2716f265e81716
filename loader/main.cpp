/*
 * Hands the command line to LoaderMain, whose result becomes the exit status.
 */
#include "loader.h"

int main(int argc, char** argv) { return LoaderMain(argc, argv); }
