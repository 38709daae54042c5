#include "checker/watched_read.h"

#include <algorithm>
#include <cstdio>

#include "checker/reading_system.h"
#include "textio/error_numbers.h"

namespace checker {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// An integer with or without its sign: 12, -0.
bool isInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return allDigits(text);
}

std::string hexByte(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int decimalsOf(std::string_view text) {
    const std::size_t star = text.rfind('*');
    if (star != std::string_view::npos) text.remove_prefix(star + 1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    int decimals = 0;
    for (std::size_t i = point + 1; i < text.size() && isDigit(text[i]); ++i) ++decimals;
    return decimals;
}

void ReadWatcher::valueBegins(std::uint64_t place) {
    begin_ = place;
    beginPlace_ = source_.at(place);
    end_.reset();
    begunSinceTake_ = true;
    if (tableEnd_) lookAtUnreadText(place);
    source_.release(place);  // nothing before this value is asked about again
}

// What follows the table is text that the program never reads: it is
// looked at as it comes, up to `to`.
void ReadWatcher::lookAtUnreadText(std::uint64_t to) {
    if (to <= unreadLookedAt_) return;
    noteOddBytes(unreadLookedAt_, to, true);
    unreadLookedAt_ = to;
}

void ReadWatcher::take(Outcome outcome) {
    const bool newValue = begunSinceTake_;  // not a repeat of the value before
    begunSinceTake_ = false;
    if (outcome == Outcome::afterSlash) {
        record_.slashEnded = true;
        if (record_.taken.size() >= tableSize) return;  // no value: the statement has ended
    }
    if (record_.taken.size() < tableSize) {
        record_.taken.push_back({beginPlace_, outcome});
        if (outcome == Outcome::stored && newValue && end_) {
            const int decimals = decimalsOf(source_.text(begin_, *end_));
            if (!record_.mostDecimals || decimals > *record_.mostDecimals) {
                record_.mostDecimals = decimals;
                record_.mostDecimalsAt = beginPlace_;
            }
        }
    } else {
        if (record_.valuesBeyond == 0) record_.firstBeyond = beginPlace_;
        ++record_.valuesBeyond;
    }
    countOnLine(beginPlace_, outcome);
    if (newValue) noteDecimalComma(outcome);
}

void ReadWatcher::countOnLine(const Place& place, Outcome outcome) {
    if (outcome == Outcome::afterSlash) return;
    // The null value that a slash itself ends is no value of the line.
    if (outcome == Outcome::null && record_.slash && record_.slash->offset == place.offset) return;
    if (!record_.lines.empty() && record_.lines.back().line == place.line) {
        ++record_.lines.back().values;
    } else {
        record_.lines.push_back({place.line, 1, place});
    }
}

void ReadWatcher::noteDecimalComma(Outcome outcome) {
    std::optional<DecimalComma> left = std::move(pendingComma_);
    pendingComma_.reset();
    if (outcome != Outcome::stored || !end_) return;
    const std::string_view text = source_.text(begin_, *end_);
    if (left && begin_ == pendingRight_ && allDigits(text)) {
        left->right = text;
        record_.decimalCommas.add(std::move(*left));
    }
    if (isInteger(text) && source_.text(*end_, *end_ + 1) == ",") {
        pendingComma_ = DecimalComma{source_.at(*end_), std::string(text), {}};
        pendingRight_ = *end_ + 1;
    }
}

void ReadWatcher::recordPassed(std::uint64_t from, std::uint64_t to) {
    if (tableEnd_) {
        lookAtUnreadText(to);
        source_.release(to);
        return;
    }
    passText(from, to);
    // A value that goes on in the next record (in quotes) is still asked about.
    source_.release(begunSinceTake_ ? begin_ : to);
    // The step that the table's last value takes, or one after it, ends the table's text.
    const std::size_t taken = record_.taken.size();
    if (taken >= tableSize || (taken + 1 == tableSize && begunSinceTake_)) {
        tableEnd_ = to;
        unreadLookedAt_ = to;
    }
}

// The text that a step to the next record passes over, up to its line end.
void ReadWatcher::passText(std::uint64_t from, std::uint64_t to) {
    // A record longer than the text kept is looked at in its kept part.
    from = std::max(from, source_.keptFrom());
    const std::string_view passed = source_.text(from, to);
    std::size_t end = passed.size();
    if (end > 0 && passed[end - 1] == '\n') --end;
    if (end > 0 && passed[end - 1] == '\r') --end;
    const bool lost = source_.loneCarriageReturn(from);
    if (lost) {
        const std::string_view after = end > 1 ? passed.substr(1, end - 1) : std::string_view{};
        if (after.find_first_not_of(" \t\r") != std::string_view::npos) {
            record_.lostRecords.add(source_.at(from));
        }
        ++from;
    }
    noteOddBytes(from, from + end - (lost ? 1 : 0), !lost);  // a lost stretch is named once
}

// Bytes that are no sign of harm in text the program never reads, but of a
// file that is not what it seems: a byte-order mark, a byte above 0x7F, a
// carriage return alone.
void ReadWatcher::noteOddBytes(std::uint64_t from, std::uint64_t to, bool carriageReturns) {
    from = std::max(from, source_.keptFrom());
    const std::string_view text = source_.text(from, to);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint64_t offset = from + i;
        if (text.substr(i, 3) == "\xEF\xBB\xBF") {
            record_.unreadOddBytes.add({source_.at(offset), "a byte-order mark in text that the program never reads"});
            i += 2;
        } else if (static_cast<unsigned char>(text[i]) > 0x7F) {
            record_.unreadOddBytes.add({source_.at(offset), "a byte above 0x7F (" + hexByte(text[i]) +
                                                                ") in text that the program never reads"});
        } else if (carriageReturns && source_.loneCarriageReturn(offset)) {
            record_.unreadOddBytes.add(
                {source_.at(offset), "a carriage return alone in text that the program never reads"});
        }
    }
}

void ReadWatcher::noteFailure(const textio::RunTimeError& failure, std::uint64_t offset) {
    ReadFailure noted;
    noted.errorNumber = failure.errorNumber;
    noted.phrase = failure.message;
    // The end of the data has no value text: it is met at the end of what was read.
    if (failure.errorNumber == textio::error::endOfData) {
        noted.place = source_.at(source_.size());
    } else {
        noted.place = beginPlace_;
        noted.text = source_.text(begin_, end_ ? *end_ : std::max(offset, begin_));
        noted.text.resize(std::min(noted.text.size(), textio::valueTextSize));
    }
    noted.variable = record_.variables();
    // The right half of a decimal comma that the program cannot read on
    // from, as in 0,5;0,25 where the semicolon joins it to the next value.
    if (pendingComma_ && begin_ == pendingRight_ && !noted.text.empty() && isDigit(noted.text[0]) &&
        noted.text.find('.') == std::string::npos) {
        pendingComma_->right = noted.text;
        record_.decimalCommas.add(std::move(*pendingComma_));
        pendingComma_.reset();
    }
    record_.failure = noted;
}

void ReadWatcher::finish(const std::optional<std::uint64_t>& lookedTo) {
    if (tableEnd_) lookAtUnreadText(source_.size());
    record_.startsWithByteOrderMark = source_.head().substr(0, 3) == "\xEF\xBB\xBF";
    record_.firstLoneCarriageReturn = source_.firstLoneCarriageReturn();
    record_.end = source_.at(source_.size());
    if (lookedTo) record_.lookedNoFurther = source_.at(*lookedTo);
}

void readCoefficientFile(textio::Terminator& terminator, textio::Unit& unit, ReadingSystem& reading,
                         ReadWatcher& watcher, ReadRecord& record, talvorin::CoefficientTable& table) {
    textio::WatchedFreeFormReader reader(terminator, unit, watcher);
    for (talvorin::CoefficientSet& node : table.nodes) {
        for (double& value : node) reader.inputReal(value);
    }
    reading.lookBeyond(unit.inputOffset(), lookBeyondBound);
    double beyond = 0.0;
    while (!record.slashEnded) reader.inputReal(beyond);
}

}  // namespace checker
