// The least that a whole run of the program must do, as the yardstick of the
// whole-run benchmark: the same console dialogue (the banner and prompt in
// one write, the closing lines in another), the epoch read from the standard
// input, the 6858 numbers of KVR_coeff_00.inp read with read(2) in blocks of
// 1024 bytes (as the program must read its files) and std::from_chars, the
// same interpolation, and the 22 records of the report written with one
// write.  No units, no records, no free-form syntax beyond blank-, comma- and
// line-separated numbers, no failure reports: a failure is exit status 1.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/program_text.h"

namespace {

constexpr int nodeCount = 381;
constexpr int valuesPerNode = 18;
constexpr double yearsPerNode = 5.0;

double table[nodeCount][valuesPerNode];

// Output bytes gathered for one write.
struct Text {
    char bytes[2048];
    std::size_t length = 0;

    void add(const char* text, std::size_t count) {
        std::memcpy(bytes + length, text, count);
        length += count;
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    void add(const std::string& text) { add(text.data(), text.size()); }
    void line(const char* text) {
        add(text);
        add("\r\n", 2);
    }
    // A fixed-point field of `width` with `decimals` digits after the point,
    // the zero before the point left out when there are decimals.
    void fixed(double value, int width, int decimals) {
        char text[64];
        int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
        const char* start = text;
        if (decimals == 0) {
            text[n++] = '.';
        } else if (text[0] == '0') {
            ++start;
            --n;
        } else if (text[0] == '-' && text[1] == '0') {
            text[1] = '-';
            ++start;
            --n;
        }
        for (int k = n; k < width; ++k) add(" ", 1);
        add(start, static_cast<std::size_t>(n));
    }
};

bool writeAll(int fd, const Text& text) {
    return ::write(fd, text.bytes, text.length) == static_cast<ssize_t>(text.length);
}

// One line from the standard input, as the epoch; false at its end.
bool readEpoch(double& epoch) {
    char line[132];
    const ssize_t got = ::read(0, line, sizeof line);
    if (got <= 0) return false;
    const char* p = line;
    const char* const end = line + got;
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    std::from_chars(p, end, epoch);
    return true;
}

bool loadTable() {
    const int fd = ::open("KVR_coeff_00.inp", O_RDONLY);
    if (fd < 0) return false;
    double* value = &table[0][0];
    double* const last = value + nodeCount * valuesPerNode;
    char block[1024 + 64];
    std::size_t carried = 0;  // the start of a number cut by the end of the last block
    for (;;) {
        const ssize_t got = ::read(fd, block + carried, 1024);
        if (got < 0) break;
        const char* p = block;
        const char* const end = block + carried + got;
        carried = 0;
        while (value != last) {
            while (p != end && (*p == ' ' || *p == ',' || *p == '\r' || *p == '\n')) ++p;
            const char* q = p;
            while (q != end && *q != ' ' && *q != ',' && *q != '\r' && *q != '\n') ++q;
            if (q == end && got != 0) {  // cut by the block's end: kept for the next block
                carried = static_cast<std::size_t>(q - p);
                if (carried > 64) break;  // no number of the file is that long
                std::memmove(block, p, carried);
                break;
            }
            if (p == q) break;
            if (std::from_chars(p, q, *value).ec != std::errc()) {
                ::close(fd);
                return false;
            }
            ++value;
            p = q;
        }
        if (value == last || got == 0 || carried > 64) break;
    }
    ::close(fd);
    return value == last;
}

// The interpolation of the program, operation for operation.
void interpolate(double epoch, double (&set)[valuesPerNode]) {
    const double nodePosition = epoch / yearsPerNode + 1.0;
    double baseNode = 0.0;
    if (nodePosition == 1.0) {
        baseNode = 1.0;
    } else if (nodePosition == static_cast<double>(nodeCount)) {
        baseNode = static_cast<double>(nodeCount);
    } else {
        for (int n = 1; n <= nodeCount; ++n) {
            const double node = n;
            if (node <= nodePosition && node + 1.0 >= nodePosition) baseNode = node;
        }
    }
    const double* base = table[static_cast<int>(baseNode) - 1];
    if (baseNode == static_cast<double>(nodeCount)) {
        for (int v = 0; v < valuesPerNode; ++v) set[v] = base[v];
        return;
    }
    const double* next = table[static_cast<int>(baseNode)];
    const double fraction = nodePosition - baseNode;
    for (int v = 0; v < valuesPerNode; ++v) {
        const double difference = next[v] - base[v];
        const double step = fraction * difference;
        set[v] = step + base[v];
    }
}

void rowWithoutH(Text& report, double k, double g, double eg) {
    report.fixed(k, 5, 0);
    report.fixed(0.0, 5, 0);
    report.fixed(g, 12, 9);
    report.fixed(-eg, 24, 9);
    report.add("\r\n", 2);
}

void rowWithH(Text& report, double k, double m, const double (&set)[valuesPerNode], int g, int h) {
    report.fixed(k, 5, 0);
    report.fixed(m, 5, 0);
    report.fixed(set[g], 12, 9);
    report.fixed(set[h], 12, 9);
    report.fixed(-set[g + 9], 12, 9);
    report.fixed(-set[h + 9], 12, 9);
    report.add("\r\n", 2);
}

void writeReport(double epoch, const double (&set)[valuesPerNode]) {
    Text report;
    report.add(e2e::reportTitle);
    report.add("Time: ");
    report.fixed(epoch, 7, 1);
    report.line("AD");
    report.add(e2e::reportHeadings);
    rowWithoutH(report, 0.0, set[0], set[9]);
    rowWithoutH(report, 1.0, set[1], set[10]);
    rowWithH(report, 1.0, 1.0, set, 2, 3);
    rowWithoutH(report, 2.0, set[4], set[13]);
    rowWithH(report, 2.0, 1.0, set, 5, 6);
    rowWithH(report, 2.0, 2.0, set, 7, 8);
    report.add(e2e::reportReference);
    const int fd = ::open("coeff_talvorin-7.dat", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || !writeAll(fd, report) || ::close(fd) != 0) ::_exit(1);
}

}  // namespace

int main() {
    Text console;
    console.add(e2e::consoleBanner);
    double epoch = 0.0;
    for (;;) {
        console.add("Give Time (0 to 1900 AD):");
        if (!writeAll(1, console) || !readEpoch(epoch)) return 1;
        console.length = 0;
        console.add("\r\n \r\n");
        if (epoch >= 0.0 && epoch <= 1900.0) break;
        console.line("Time is between 0 and 1900 AD");
    }
    if (!loadTable()) return 1;
    double set[valuesPerNode];
    interpolate(epoch, set);
    writeReport(epoch, set);
    console.add("Stop - Program terminated.\r\n");
    return writeAll(1, console) ? 0 : 1;
}
