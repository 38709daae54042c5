#include "textio/terminator.h"

namespace textio {

void Terminator::raise(const RunTimeError& failure) {
    onFailure(failure);
    // A handler must not return; if one does, the run still ends here.
    system_.exitProcess(1);
}

void Terminator::raise(int errorNumber, StatementKind kind, std::string_view fileName) {
    raise(RunTimeError{'F', errorNumber, kind, fileName, messageText(errorNumber)});
}

void Terminator::raiseFileFailure(FileOperation operation, platform::Failure failure,
                                  StatementKind kind, std::string_view fileName) {
    raise(fileFailure(operation, failure, kind, fileName));
}

}  // namespace textio
