// The open file behind a file unit: its handle, where the unit's window
// belongs in it, and the cut still owed before the first output.  Reads,
// writes, cuts and closes whole blocks of the window and returns the
// platform's failure; what a failure means is decided by the unit.
#pragma once

#include <cstdint>

#include "platform/system.h"
#include "textio/byte_window.h"

namespace textio {

class OpenFile {
public:
    // `alreadyCut`: the file was created by the opening, so no old contents
    // can follow the new records and the first output need not cut it.
    // `identity`: which file it is, nullptr when the system cannot tell.
    void connect(platform::FileHandle handle, bool alreadyCut, const platform::FileIdentity* identity) {
        handle_ = handle;
        alreadyCut_ = alreadyCut;
        blockStart_ = 0;
        dataEnded_ = false;
        identityKnown_ = identity != nullptr;
        if (identityKnown_) identity_ = *identity;
    }
    platform::FileHandle handle() const { return handle_; }
    // Where the window's first byte belongs in the file.
    std::uint64_t blockStart() const { return blockStart_; }
    // Which file it is, as the system told at the opening; nullptr when it could not.
    const platform::FileIdentity* identity() const { return identityKnown_ ? &identity_ : nullptr; }

    // Reads the block that follows the window's bytes into the window.  The
    // end of the data, once a read has met it, is final until the file is
    // closed: every later refill gives it again without reading.
    platform::Failure readNextBlock(platform::Files& files, ByteWindow& window,
                                    RefillResult& result);
    // Output goes on where input stopped.  The first output on a file opened
    // with its contents cuts the file there, so no tail of the old contents
    // survives the new records.
    platform::Failure beginOutput(platform::Files& files, ByteWindow& window);
    // Writes the bytes the window holds at the block's place.  A block that
    // could not be written is dropped: it is reported once, and never tried again.
    platform::Failure writeBlock(platform::Files& files, ByteWindow& window);
    // Writes what the window holds (when the file is kept), then closes the
    // file.  The first failure of the two is the result.
    platform::Failure close(platform::Files& files, ByteWindow& window, bool keep);

private:
    platform::FileHandle handle_{};
    std::uint64_t blockStart_ = 0;  // where the window's first byte belongs in the file
    bool alreadyCut_ = false;
    bool dataEnded_ = false;  // a read has given nothing
    bool identityKnown_ = false;
    platform::FileIdentity identity_;
};

}  // namespace textio
