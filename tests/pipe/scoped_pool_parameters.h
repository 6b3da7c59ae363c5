#ifndef KAVEL_TESTS_PIPE_SCOPED_POOL_PARAMETERS_H
#define KAVEL_TESTS_PIPE_SCOPED_POOL_PARAMETERS_H

#include <kavel/pipe/pool_parameters.h>

// The parameter set of every pool that is given none, replaced for one scope.
class ScopedPoolParameters {
public:
    explicit ScopedPoolParameters(kavel::PoolParameters const &parameters) : saved_(kavel::poolParameters) {
        kavel::poolParameters = parameters;
    }
    ~ScopedPoolParameters() { kavel::poolParameters = saved_; }
    ScopedPoolParameters(ScopedPoolParameters const &) = delete;
    ScopedPoolParameters &operator=(ScopedPoolParameters const &) = delete;

private:
    kavel::PoolParameters saved_;
};

#endif
