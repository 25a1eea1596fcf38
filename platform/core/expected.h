#pragma once
// A value or the error that kept it from being made. Errors travel as values from the
// layer that meets them to the place that shows them; nothing here throws.

#include <QString>

#include <utility>
#include <variant>

namespace kp {

// What kind of failure it was: the code decides what happens next (an exit status, whether a
// program may go on), the message says what it was.
enum class ErrorCode {
    ConnectionFailed,  // the database or the data service cannot be reached
    Refused,           // not permitted: an access right, or a query the data service refuses
    NothingToDo,       // nothing matched: no data, no student to print
    BadInput,          // a value, an argument, a setting or a template that cannot be used
    QueryFailed,       // the database answered with an error
    FileFailed,        // a file or a folder could not be read or written
    TooLarge,          // beyond a limit of a format, of a form or of the service
};

// The code in a few words, for logs and for tests that print an unexpected error.
const char* Describe(ErrorCode code);

// What went wrong, in words fit for a message box or a log line. Texts that may hold
// secrets (connection strings, keys) are masked before they are put here.
struct Error {
    ErrorCode code;
    QString message;
};

// E is the error of a layer with codes of its own (the data service's refusals carry the
// protocol's); everywhere else it is Error.
template <class T, class E = Error>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(E error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // Only when !ok().
    const E& error() const { return std::get<E>(state_); }

private:
    std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(E error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& error() const { return error_; }

private:
    E error_{};
    bool ok_ = true;
};

using Status = Expected<void>;

}  // namespace kp
