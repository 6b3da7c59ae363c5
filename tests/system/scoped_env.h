/*
 * Overrides an environment variable in the constructor and puts the earlier state back in the
 * destructor, with set-but-empty kept apart from unset.
 */
#ifndef KAVEL_TESTS_SYSTEM_SCOPED_ENV_H
#define KAVEL_TESTS_SYSTEM_SCOPED_ENV_H

#include <cstdlib>
#include <string>

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(char const *name, char const *value) : name_(name) {
        // Copied before the variable changes, since setenv may invalidate what getenv returned.
        if (char const *old = std::getenv(name))
            saved_ = old, wasSet_ = true;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (wasSet_)
            ::setenv(name_, saved_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(ScopedEnv const &) = delete;
    ScopedEnv &operator=(ScopedEnv const &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    char const *name_;
    std::string saved_;
    bool wasSet_ = false;
};

#endif
