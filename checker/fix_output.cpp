#include "checker/fix_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/coefficients.h"
#include "checker/export_layout.h"
#include "checker/findings.h"
#include "checker/forwarding_system.h"
#include "checker/reading_system.h"
#include "checker/source_text.h"
#include "checker/watched_read.h"
#include "textio/failure_report.h"
#include "textio/number_text.h"
#include "textio/terminator.h"
#include "textio/unit.h"

namespace checker {
namespace {

using platform::Failure;

// An export of the table is some hundred kilobytes (twice that in UTF-16):
// what is far beyond is no export, and is not held.
constexpr std::size_t exportBound = std::size_t{64} << 20;

// The new file beside OUT takes the first free one of these names.
constexpr int temporaryNames = 100;

constexpr std::string_view standardName = "-";
constexpr std::string_view standardOutputName = "<stdout>";

std::string phraseOf(textio::FileOperation operation, Failure failure, std::string_view name) {
    const textio::StatementKind kind = operation == textio::FileOperation::read ? textio::StatementKind::read
                                       : operation == textio::FileOperation::write ? textio::StatementKind::write
                                                                                    : textio::StatementKind::open;
    return std::string(textio::fileFailure(operation, failure, kind, name).message);
}

// The platform as the read-back meets it when the clean text goes to the
// standard output: the text is read from memory, under a handle of its own.
class HeldText final : public ForwardingSystem {
public:
    static constexpr platform::FileHandle handle{-2};
    HeldText(platform::System& native, const std::string& text) : ForwardingSystem(native), text_(text) {}

    // The standard streams are the checker's own, prepared already; no
    // file is opened, written or changed beside the text held.
    void prepareStandardStreams() override {}
    Failure openExisting(const char*, platform::Access, platform::FileHandle&) override {
        return Failure::accessDenied;
    }
    Failure createNew(const char*, platform::Access, platform::FileHandle&) override { return Failure::accessDenied; }
    Failure readAt(platform::FileHandle, std::uint64_t position, char* buffer, std::size_t size,
                   std::size_t& count) override {
        const std::size_t start = position < text_.size() ? static_cast<std::size_t>(position) : text_.size();
        count = std::min(size, text_.size() - start);
        std::memcpy(buffer, text_.data() + start, count);
        return Failure::none;
    }
    Failure writeAt(platform::FileHandle, std::uint64_t, const char*, std::size_t) override {
        return Failure::accessDenied;
    }
    Failure cutAt(platform::FileHandle, std::uint64_t) override { return Failure::accessDenied; }
    Failure close(platform::FileHandle) override { return Failure::none; }
    Failure remove(const char*) override { return Failure::accessDenied; }
    Failure rename(const char*, const char*) override { return Failure::accessDenied; }
    Failure describe(const char*, platform::FileKind&, platform::FileIdentity&) override {
        return Failure::accessDenied;
    }
    bool identity(platform::FileHandle, platform::FileIdentity&) override { return false; }
    bool standardInputIdentity(platform::FileIdentity&) override { return false; }

private:
    const std::string& text_;
};

// The values the export meant: each cell of the clean text (the export's
// own digits, a decimal comma made a point) converted by the layer's own
// conversion, in cell order.  False where a cell does not convert.
bool meantValues(const std::string& text, std::vector<double>& values) {
    values.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(" \r\n", i);
        if (start == std::string::npos) break;
        std::size_t end = text.find_first_of(" \r\n", start);
        if (end == std::string::npos) end = text.size();
        double value = 0.0;
        if (textio::convertNumberText(std::string_view(text).substr(start, end - start), value) !=
            textio::NumberTextStatus::ok) {
            return false;
        }
        values.push_back(value);
        i = end;
    }
    return true;
}

// What the read-back goes through: made before the terminator that reports
// through it.
struct ReadBackParts {
    explicit ReadBackParts(platform::System& native)
        : held(native, cleanText), reading(native, source), heldReading(held, source) {}
    std::string cleanText;  // the clean file
    HeldText held;
    SourceText source;
    ReadingSystem reading;      // the new file beside OUT
    ReadingSystem heldReading;  // the text for the standard output
};

class Fix final : private ReadBackParts, public textio::Terminator {
public:
    Fix(platform::System& native, const FixRequest& request)
        : ReadBackParts(native),
          // The unit reads through the terminator's platform: the read-back's.
          Terminator(request.output == standardName ? heldReading : reading), native_(native), request_(request),
          toStandardOutput_(request.output == standardName),
          reader_(toStandardOutput_ ? heldReading : reading) {}

    [[noreturn]] void run();

private:
    void onFailure(const textio::RunTimeError& failure) override {
        watcher_.noteFailure(failure, unit_.inputOffset());
        readBack();
    }
    std::string inputName() const {
        return std::string(request_.input == standardName ? standardInputName : request_.input);
    }
    std::string outputName() const {
        return std::string(toStandardOutput_ ? standardOutputName : request_.output);
    }
    void say(const std::string& text) { native_.writeStream(platform::Stream::error, text.data(), text.size()); }
    [[noreturn]] void refuse(const std::string& text) {
        say(text + inputName() + ": nothing written\n");
        native_.exitProcess(2);
    }
    // Removes the new file, and says why nothing was written.
    [[noreturn]] void giveUp(const std::string& text) {
        if (temporaryOpen_) native_.close(temporary_);
        native_.remove(temporaryName_.c_str());
        refuse(text + outputName() + ": note: it is as it was, and no other file was left\n");
    }
    void readExport();
    void checkOutput();
    void mend();
    void writeTemporary();
    [[noreturn]] void startReadBack();
    [[noreturn]] void readBack();
    [[noreturn]] void place(int status);

    platform::System& native_;
    const FixRequest& request_;
    const bool toStandardOutput_;
    std::string exportBytes_;
    std::optional<platform::FileIdentity> inputIdentity_;
    MendResult mended_;
    std::string fixedNotes_;  // a line for each cause mended
    std::vector<double> meant_;
    std::string temporaryName_;  // ended by a zero byte, for the platform
    platform::FileHandle temporary_;
    bool temporaryOpen_ = false;
    ReadingSystem& reader_;
    ReadRecord record_;
    ReadWatcher watcher_{record_, source};
    talvorin::CoefficientTable table_{};
    std::vector<Finding> findings_;  // of the clean file
    textio::Unit unit_;
};

void Fix::readExport() {
    char block[65536];
    if (request_.input == standardName) {
        // Redirected from a file, the standard input is that file: OUT may not be it.
        platform::FileIdentity identity;
        if (native_.standardInputIdentity(identity)) inputIdentity_ = identity;
        for (;;) {
            Failure failure = Failure::none;
            const std::size_t got = native_.readInput(block, sizeof block, failure);
            if (failure != Failure::none) {
                refuse(inputName() + ": error: cannot read the export: " +
                       phraseOf(textio::FileOperation::read, failure, inputName()) + "\n");
            }
            if (got == 0) break;
            exportBytes_.append(block, got);
            if (exportBytes_.size() > exportBound) break;
        }
    } else {
        const std::string name(request_.input);
        platform::FileHandle handle;
        const Failure opened = native_.openExisting(name.c_str(), platform::Access::readOnly, handle);
        if (opened != Failure::none) {
            refuse(inputName() + ": error: cannot read the export: " +
                   phraseOf(textio::FileOperation::open, opened, inputName()) + "\n");
        }
        platform::FileIdentity identity;
        if (native_.identity(handle, identity)) inputIdentity_ = identity;
        for (std::size_t count = 1; count != 0 && exportBytes_.size() <= exportBound;) {
            const Failure read = native_.readAt(handle, exportBytes_.size(), block, sizeof block, count);
            if (read != Failure::none) {
                native_.close(handle);
                refuse(inputName() + ": error: cannot read the export: " +
                       phraseOf(textio::FileOperation::read, read, inputName()) + "\n");
            }
            exportBytes_.append(block, count);
        }
        native_.close(handle);
    }
    if (exportBytes_.size() > exportBound) {
        refuse(inputName() + ": error: over " + std::to_string(exportBound >> 20) +
               " MB, far more than an export of the table holds\n");
    }
}

// OUT may be absent, or a regular file that is not the export and that
// --force lets go.
void Fix::checkOutput() {
    if (toStandardOutput_) return;
    const std::string out(request_.output);
    platform::FileKind kind{};
    platform::FileIdentity identity;
    const Failure described = native_.describe(out.c_str(), kind, identity);
    if (described == Failure::notFound) return;
    if (described != Failure::none) {
        refuse(out + ": error: cannot write there: " + phraseOf(textio::FileOperation::open, described, out) + "\n");
    }
    if (kind == platform::FileKind::directory) {
        refuse(out + ": error: a directory; name the file to write, such as " + out + "/KVR_coeff_00.inp\n");
    }
    if (kind != platform::FileKind::regular) {
        refuse(out + ": error: no regular file (a device, a FIFO or a socket); name a file to write\n");
    }
    if (inputIdentity_ && *inputIdentity_ == identity) {
        refuse(out + ": error: the export itself, by another name or a link; write the clean file to a name of its own\n");
    }
    if (!request_.force) {
        refuse(out + ": error: the file exists; add --force to replace it\n");
    }
}

// The causes mended are said once the clean file is in its place; where
// nothing is written, only what stopped it is said.
void Fix::mend() {
    mended_ = mendExport(exportBytes_);
    exportBytes_ = {};
    std::string notes;
    for (const LayoutCause& cause : mended_.causes) {
        const std::string at = inputName() + ":" + std::to_string(cause.line) + ":" + std::to_string(cause.column);
        if (refuses(cause.kind)) {
            notes += at + ": error: " + cause.text + "\n";
            if (!cause.advice.empty()) notes += at + ": note: " + cause.advice + "\n";
        } else if (!cause.fixed.empty()) {
            fixedNotes_ += at + ": note: " + cause.fixed + "\n";
        }
    }
    if (!mended_.mended()) refuse(notes);
    if (!meantValues(mended_.text, meant_) || meant_.size() != tableSize) {
        refuse(inputName() + ": error: the mended text does not hold the table's " + std::to_string(tableSize) +
               " values\n");
    }
    cleanText = std::move(mended_.text);
}

// The first free name beside OUT, created new: never a file that was there.
void Fix::writeTemporary() {
    const std::string out(request_.output);
    Failure created = Failure::exists;
    for (int n = 0; n < temporaryNames && created == Failure::exists; ++n) {
        temporaryName_ = out + ".fix" + (n == 0 ? std::string() : std::to_string(n)) + ".tmp";
        created = native_.createNew(temporaryName_.c_str(), platform::Access::readWrite, temporary_);
    }
    if (created != Failure::none) {
        refuse(out + ": error: cannot make a new file beside it (" + temporaryName_ + "): " +
               phraseOf(textio::FileOperation::open, created, temporaryName_) + "\n");
    }
    temporaryOpen_ = true;
    const Failure written = native_.writeAt(temporary_, 0, cleanText.data(), cleanText.size());
    if (written != Failure::none) {
        giveUp(out + ": error: cannot write the clean file: " +
               phraseOf(textio::FileOperation::write, written, temporaryName_) + "\n");
    }
}

void Fix::startReadBack() {
    if (toStandardOutput_) {
        heldReading.watch(HeldText::handle);
        unit_.connectFile(standardOutputName, HeldText::handle, false, nullptr);
    } else {
        reading.watch(temporary_);
        unit_.connectFile(std::string_view(temporaryName_).substr(0, textio::maxNameLength), temporary_, false,
                          nullptr);
    }
    readCoefficientFile(*this, unit_, reader_, watcher_, record_, table_);
    readBack();
}

// The clean text as the program reads it: exactly the values the export
// meant, or nothing is placed.
void Fix::readBack() {
    bool same = record_.tableValues() == tableSize && (!record_.failure || record_.failure->variable >= tableSize);
    for (std::size_t i = 0; same && i < tableSize; ++i) {
        const double value = table_.nodes[i / talvorin::valuesPerNode][i % talvorin::valuesPerNode];
        same = record_.taken[i].outcome == Outcome::stored && std::memcmp(&value, &meant_[i], sizeof value) == 0;
    }
    if (!same) {
        const std::string where = toStandardOutput_ ? outputName() : std::string(request_.output);
        giveUp(where + ": error: the clean file does not read back as the export's values\n");
    }
    watcher_.finish(std::nullopt);
    findings_ = findingsOf(record_, table_);
    const int status = exitStatus(findings_);
    if (status == 2) giveUp(outputName() + ": error: the program would fail on the clean file\n");
    place(status);
}

void Fix::place(int status) {
    std::string causes = std::to_string(mended_.causes.size()) + (mended_.causes.size() == 1 ? " cause" : " causes");
    const std::string summary = inputName() + ": wrote " + outputName() + ", " +
                                std::to_string(talvorin::nodeCount) + " lines of " +
                                std::to_string(talvorin::valuesPerNode) + " values" +
                                (mended_.clean() ? ", a copy of a clean file" : ", " + causes + " fixed") +
                                (status == 1 ? "; warnings that no fix can mend" : "") + "\n";
    if (toStandardOutput_) {
        const Failure written = native_.writeStream(platform::Stream::output, cleanText.data(), cleanText.size());
        if (written != Failure::none) {
            say(outputName() + ": error: the clean file could not be written whole: " +
                phraseOf(textio::FileOperation::write, written, outputName()) + "\n");
            native_.exitProcess(2);
        }
    } else {
        const Failure closed = native_.close(temporary_);
        temporaryOpen_ = false;
        if (closed != Failure::none) {
            giveUp(std::string(request_.output) + ": error: cannot write the clean file: " +
                   phraseOf(textio::FileOperation::write, closed, temporaryName_) + "\n");
        }
        // Made since it was looked at: still not to be replaced without --force.
        platform::FileKind kind{};
        platform::FileIdentity identity;
        if (!request_.force && native_.describe(std::string(request_.output).c_str(), kind, identity) != Failure::notFound) {
            giveUp(std::string(request_.output) + ": error: the file exists; add --force to replace it\n");
        }
        const Failure renamed = native_.rename(temporaryName_.c_str(), std::string(request_.output).c_str());
        if (renamed != Failure::none) {
            giveUp(std::string(request_.output) + ": error: cannot put the clean file in its place: " +
                   phraseOf(textio::FileOperation::open, renamed, request_.output) + "\n");
        }
    }
    say(fixedNotes_);
    if (status == 1) {
        std::string text = findingsText(outputName(), findings_, record_);
        // Only the findings: the summary of the read is this summary's.
        text.erase(text.rfind('\n', text.size() - 2) + 1);
        say(text);
    }
    say(summary);
    native_.exitProcess(status);
}

void Fix::run() {
    readExport();
    checkOutput();
    mend();
    if (!toStandardOutput_) writeTemporary();
    startReadBack();
}

}  // namespace

void runFix(platform::System& native, const FixRequest& request) {
    static Fix fix(native, request);
    fix.run();
}

}  // namespace checker
