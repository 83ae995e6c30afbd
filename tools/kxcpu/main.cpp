#include "command_line.hpp"

int main(int argc, char** argv) { return kxcli::run(argc, argv); }
