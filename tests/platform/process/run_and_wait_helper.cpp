// Started by the Run_And_Wait tests: run_and_wait_helper <file> <milliseconds> [words...]
// sleeps, then writes the words one a line to the file, so that the file exists only once
// the program is about to end. Ends with exit code 3 so that the caller sees a non-zero code.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    std::ofstream out(argv[1]);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return 3;
}
