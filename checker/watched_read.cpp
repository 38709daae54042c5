#include "checker/watched_read.h"

#include <algorithm>

namespace checker {

void readCoefficientFile(textio::Terminator& terminator, textio::Unit& unit, ReadRecord& record,
                         talvorin::CoefficientTable& table) {
    ReadWatcher watcher(record);
    textio::WatchedFreeFormReader reader(terminator, unit, watcher);
    for (talvorin::CoefficientSet& node : table.nodes) {
        for (double& value : node) reader.inputReal(value);
    }
    double beyond = 0.0;
    for (;;) {
        reader.inputReal(beyond);
        if (record.taken.back().outcome == Outcome::afterSlash) {
            record.taken.pop_back();  // no value: a slash has ended the statement
            return;
        }
    }
}

void noteFailure(ReadRecord& record, const textio::RunTimeError& failure, std::size_t dataSize) {
    ReadFailure noted;
    noted.errorNumber = failure.errorNumber;
    noted.phrase = failure.message;
    // The end of the data has no value text: it is met at the end of the file.
    noted.place = failure.errorNumber == textio::error::endOfData ? dataSize
                                                                 : std::min(record.place, dataSize);
    noted.variable = record.taken.size();
    record.failure = noted;
}

}  // namespace checker
