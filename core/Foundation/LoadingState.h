#pragma once

#include <exception>
#include <utility>
#include <variant>

namespace quillmar {

// The state of an asynchronous load that a view model publishes for its view.
template <typename Value> class LoadingState {
public:
    enum class Kind { Loaded, Error, Initial, Loading };

    LoadingState() = default;

    static LoadingState loaded(Value value) { return LoadingState(Loaded { std::move(value) }); }
    // The failed load; the error may be absent.
    static LoadingState error(std::exception_ptr error = nullptr) { return LoadingState(Failed { std::move(error) }); }
    static LoadingState initial() { return LoadingState(); }
    static LoadingState loading() { return LoadingState(Loading {}); }

    Kind kind() const { return static_cast<Kind>(m_state.index()); }
    bool isLoading() const { return std::holds_alternative<Loading>(m_state); }

    // The loaded value, or null when the state holds none.
    const Value* value() const
    {
        const auto* loadedState = std::get_if<Loaded>(&m_state);
        return loadedState ? &loadedState->value : nullptr;
    }
    // The error of a failed load (null when the failure carries none or the state is not `error`).
    std::exception_ptr failure() const
    {
        const auto* failed = std::get_if<Failed>(&m_state);
        return failed ? failed->error : nullptr;
    }

private:
    struct Loaded {
        Value value;
    };
    struct Failed {
        std::exception_ptr error;
    };
    struct Initial { };
    struct Loading { };
    // In the order of `Kind`.
    using State = std::variant<Loaded, Failed, Initial, Loading>;

    explicit LoadingState(State state)
        : m_state(std::move(state))
    {
    }

    State m_state { Initial {} };
};

} // namespace quillmar
