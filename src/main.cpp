#include "app/start_up.h"

int main(int argc, char** argv) { return sablorin::RunProgram(argc, argv); }
