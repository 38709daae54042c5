// A platform::System that passes every call on to another: the base of the
// checker's views of the machine, each of which changes only the calls it
// names and leaves the rest to the system beneath it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system.h"

namespace checker {

// Holds no state but the reference, so a call that a derived class does not override reaches the
// system beneath with its arguments unchanged, and its result and output parameters come back as
// that system left them. Overriding one call changes no other: a class that alters readAt still
// has readInput passed straight on. Calls that the system beneath makes on itself do not come back
// up to the overrides.
class ForwardingSystem : public platform::System {
public:
    // Only a reference is kept, so the system beneath must outlive this object. Views can be
    // stacked, since a ForwardingSystem is itself a System.
    explicit ForwardingSystem(platform::System& beneath) : beneath_(beneath) {}

    void prepareStandardStreams() override { beneath_.prepareStandardStreams(); }
    bool isTerminal(platform::Stream stream) override { return beneath_.isTerminal(stream); }
    std::size_t readInput(char* buffer, std::size_t size, platform::Failure& failure) override {
        return beneath_.readInput(buffer, size, failure);
    }
    platform::Failure writeStream(platform::Stream stream, const char* bytes, std::size_t count) override {
        return beneath_.writeStream(stream, bytes, count);
    }
    platform::Failure openExisting(const char* name, platform::Access access,
                                   platform::FileHandle& handle) override {
        return beneath_.openExisting(name, access, handle);
    }
    platform::Failure createNew(const char* name, platform::Access access,
                                platform::FileHandle& handle) override {
        return beneath_.createNew(name, access, handle);
    }
    // The count comes back through the caller's own variable, so an override that returns without
    // passing the call on must set it itself, as ReadingSystem does.
    platform::Failure readAt(platform::FileHandle handle, std::uint64_t position, char* buffer,
                             std::size_t size, std::size_t& count) override {
        return beneath_.readAt(handle, position, buffer, size, count);
    }
    platform::Failure writeAt(platform::FileHandle handle, std::uint64_t position, const char* bytes,
                              std::size_t count) override {
        return beneath_.writeAt(handle, position, bytes, count);
    }
    platform::Failure cutAt(platform::FileHandle handle, std::uint64_t position) override {
        return beneath_.cutAt(handle, position);
    }
    platform::Failure close(platform::FileHandle handle) override { return beneath_.close(handle); }
    platform::Failure remove(const char* name) override { return beneath_.remove(name); }
    platform::Failure rename(const char* from, const char* to) override { return beneath_.rename(from, to); }
    platform::Failure describe(const char* name, platform::FileKind& kind,
                               platform::FileIdentity& identity) override {
        return beneath_.describe(name, kind, identity);
    }
    bool identity(platform::FileHandle handle, platform::FileIdentity& identity) override {
        return beneath_.identity(handle, identity);
    }
    bool standardInputIdentity(platform::FileIdentity& identity) override {
        return beneath_.standardInputIdentity(identity);
    }
    bool canTrapFloatingPoint() override { return beneath_.canTrapFloatingPoint(); }
    bool armFloatingPointTraps(platform::TrapHandler handler) override {
        return beneath_.armFloatingPointTraps(handler);
    }
    bool clearFloatingPointFlags() override { return beneath_.clearFloatingPointFlags(); }
    bool raisedFloatingPointException(platform::FloatingPointException& exception) override {
        return beneath_.raisedFloatingPointException(exception);
    }
    bool atOrderlyExit(platform::ExitRoutine routine) override { return beneath_.atOrderlyExit(routine); }

protected:
    // Goes through exitProcess of the system beneath, not its endProcess, so that system ends the
    // process in its own way with the same status.
    void endProcess(int status) override { beneath_.exitProcess(status); }

    // For overrides in derived classes: a call through this reaches the system beneath, where the
    // same call on the object itself would come back to the override and recurse without end.
    platform::System& beneath() { return beneath_; }

private:
    platform::System& beneath_;
};

}  // namespace checker
