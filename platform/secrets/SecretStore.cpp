/*
 * Each public call passes straight to one of three functions held in a shared table, which starts
 * out with the Secret Service versions and can be refilled by SecretSetBackend. Those versions
 * take the same path: look for a session bus, get the library, copy the views into strings, make a
 * blocking call with the shared schema and free any error. The error's text is dropped, so a
 * caller sees one false for both a failure and a missing password.
 */
#include "platform/secrets/SecretStore.h"

#include "platform/secrets/SecretLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const SecretSchema* Schema()
{
    // The attribute names must match those passed in the calls below, and the null name ends the
    // list. With no flags set the schema name takes part in matching, so changing it would hide
    // passwords already kept.
    static const SecretSchema schema = { "org.kestrova.Password", SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

// Without a session bus there is no Secret Service, and asking would try to start one.
bool SessionBusAvailable()
{
    // A variable that is set but empty counts as unset, and the socket in the runtime folder is
    // tried next.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The error_code overload reports a failed check as false instead of throwing.
    return runtime != nullptr && std::filesystem::exists(std::string(runtime) + "/bus", error);
}

bool ServiceStore(std::string_view service, std::string_view account, std::string_view password)
{
    // The bus is checked first, so the library is not even opened where no service could answer.
    const SecretLibrary* secret = SessionBusAvailable() ? SecretLibrary::Get() : nullptr;
    if (secret == nullptr)
        return false;
    // A string_view need not end in a NUL, which the C functions rely on.
    const std::string serviceText(service), accountText(account), passwordText(password);
    const std::string label = serviceText + " (" + accountText + ")";
    GError* error = nullptr;
    // The first nullptr is the cancellable; the last one ends the list of name and value pairs.
    const gboolean stored = secret->secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        passwordText.c_str(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        secret->g_error_free(error);
    return stored != FALSE;
}

bool ServiceLookup(std::string_view service, std::string_view account, std::string& password)
{
    const SecretLibrary* secret = SessionBusAvailable() ? SecretLibrary::Get() : nullptr;
    if (secret == nullptr)
        return false;
    const std::string serviceText(service), accountText(account);
    GError* error = nullptr;
    // Null stands for both no match and an error, and password is left as it was in either case.
    gchar* found = secret->secret_password_lookup_sync(
        Schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        secret->g_error_free(error);
    if (found == nullptr)
        return false;
    // Copied before the library's own buffer is released.
    password = found;
    secret->secret_password_free(found);
    return true;
}

bool ServiceClear(std::string_view service, std::string_view account)
{
    const SecretLibrary* secret = SessionBusAvailable() ? SecretLibrary::Get() : nullptr;
    if (secret == nullptr)
        return false;
    const std::string serviceText(service), accountText(account);
    GError* error = nullptr;
    // Also false when there was no match to remove.
    const gboolean cleared = secret->secret_password_clear_sync(
        Schema(), nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    if (error != nullptr)
        secret->g_error_free(error);
    return cleared != FALSE;
}

SecretBackend& Backend()
{
    static SecretBackend backend { ServiceStore, ServiceLookup, ServiceClear };
    return backend;
}

} // namespace

void SecretSetBackend(SecretBackend backend)
{
    // Each member is judged alone: a backend with only lookup set replaces lookup and puts the
    // service versions back for store and clear.
    Backend().store = backend.store ? std::move(backend.store) : ServiceStore;
    Backend().lookup = backend.lookup ? std::move(backend.lookup) : ServiceLookup;
    Backend().clear = backend.clear ? std::move(backend.clear) : ServiceClear;
}

bool SecretStorePassword(std::string_view service, std::string_view account, std::string_view password)
{
    return Backend().store(service, account, password);
}

bool SecretLookupPassword(std::string_view service, std::string_view account, std::string& password)
{
    return Backend().lookup(service, account, password);
}

bool SecretClearPassword(std::string_view service, std::string_view account)
{
    return Backend().clear(service, account);
}
