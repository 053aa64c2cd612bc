#pragma once
#include <libsecret/secret.h>

// The Secret Service client library, opened when a password is first kept, looked up or
// cleared rather than linked: it brings GIO and its own dependencies, which a start-up that
// never touches a kept password should not load. Each member points at the function of the
// same name.
struct SecretLibrary {
#define KES_SECRET_FUNCTIONS(X)                                                                   \
    X(secret_password_store_sync)                                                                 \
    X(secret_password_lookup_sync)                                                                \
    X(secret_password_clear_sync)                                                                 \
    X(secret_password_free)                                                                       \
    X(g_error_free)
#define KES_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    KES_SECRET_FUNCTIONS(KES_SECRET_MEMBER)
#undef KES_SECRET_MEMBER

    // The library with every function found, opened once per process; null when it is not
    // installed or lacks a function, and nothing is then kept.
    static const SecretLibrary* Get();
};
