#pragma once
// Sets a flag for as long as it lives, clearing it however the scope ends
// (also by an exception).

namespace arkistomo {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace arkistomo
