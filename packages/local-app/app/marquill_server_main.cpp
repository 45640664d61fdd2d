#include "server/process.hpp"

int main() { return 0; }
