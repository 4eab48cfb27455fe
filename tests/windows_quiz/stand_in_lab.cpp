// A stand-in for the outside lab programs, built with the window tests. It
// writes the result file that the test names and records how it was started:
//   STAND_IN_LAB_FILE  the result file to write (whole: written beside it,
//                      then renamed, so a reader never sees half of it)
//   STAND_IN_LAB_TEXT  its contents
// and "stand_in_lab.args" in its working directory: one argument a line.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    {
        std::ofstream args("stand_in_lab.args", std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
    }
    const char* file = std::getenv("STAND_IN_LAB_FILE");
    const char* text = std::getenv("STAND_IN_LAB_TEXT");
    if (!file || !text)
        return 2;
    const std::string target(file);
    const std::string temporary = target + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return 1;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 1;
}
