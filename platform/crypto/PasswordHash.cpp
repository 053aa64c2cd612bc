/*
 * Makes and checks salted PBKDF2-SHA256 password hashes held as text, using libcrypto functions
 * looked up at run time. Creating draws a salt, derives a hash and joins the fields with '$';
 * verifying splits the text again, derives with the stored count and salt, and compares the two
 * hashes. Both sides get their functions from LoadCrypto and share Derive, so they compute alike.
 */
#include "platform/crypto/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdint>
#include <vector>
#include <dlfcn.h>

namespace {

// The few libcrypto functions used here, bound on first use (the header's own declarations
// give their types, so a changed signature fails to compile).
struct Crypto {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&RAND_bytes) randBytes = nullptr;
    decltype(&CRYPTO_memcmp) memcmp = nullptr;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions cannot be had; it is then never tried again.
const Crypto* LoadCrypto()
{
    // The language runs this initialiser once even when several threads arrive together, so
    // callers see either the full table or null.
    static const Crypto* const loaded = []() -> const Crypto* {
        void* library = dlopen(KES_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static Crypto crypto;
        if (!Bind(library, "PKCS5_PBKDF2_HMAC", crypto.pbkdf2) || !Bind(library, "EVP_sha256", crypto.sha256)
            || !Bind(library, "RAND_bytes", crypto.randBytes) || !Bind(library, "CRYPTO_memcmp", crypto.memcmp))
            return nullptr;
        return &crypto;
    }();
    return loaded;
}

constexpr std::string_view kPrefix = "pbkdf2-sha256$";
// New checks use this count, while verification reads the count from the stored text, so changing
// it here leaves existing checks usable.
constexpr int kIterations = 200000;
constexpr int kMaxIterations = 10000000; // bounds the work a crafted file can ask for
constexpr size_t kSaltBytes = 16;
// Both the length derived and the one length verification accepts, so a change here makes hashes
// already stored fail.
constexpr size_t kHashBytes = 32;

std::string ToHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High digit first, the order FromHex reads: byte 0x3f becomes "3f".
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fails on an odd length or a character that is no hex digit; bytes may then hold the part already
// decoded. Empty text succeeds and gives no bytes.
bool FromHex(std::string_view hex, std::vector<unsigned char>& bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

bool Derive(const Crypto& crypto, std::string_view password, const std::vector<unsigned char>& salt, int iterations,
    std::vector<unsigned char>& hash)
{
    // The derivation writes into memory provided here, so the vector needs its full size before
    // the call.
    hash.assign(kHashBytes, 0);
    return crypto.pbkdf2(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
               iterations, crypto.sha256(), static_cast<int>(hash.size()), hash.data())
        == 1;
}

} // namespace

bool PasswordHashIsHashed(std::string_view stored)
{
    return stored.substr(0, kPrefix.size()) == kPrefix;
}

std::string PasswordHashCreate(std::string_view password)
{
    const Crypto* crypto = LoadCrypto();
    std::vector<unsigned char> salt(kSaltBytes);
    if (crypto == nullptr || crypto->randBytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return {};
    std::vector<unsigned char> hash;
    if (!Derive(*crypto, password, salt, kIterations, hash))
        return {};
    return std::string(kPrefix) + std::to_string(kIterations) + "$" + ToHex(salt) + "$" + ToHex(hash);
}

bool PasswordHashVerify(std::string_view stored, std::string_view password)
{
    if (!PasswordHashIsHashed(stored))
        return stored == password;
    std::string_view rest = stored.substr(kPrefix.size());
    const size_t first = rest.find('$');
    // Passing npos on when the first '$' is missing keeps first + 1 from wrapping to 0 and
    // starting the search over.
    const size_t second = first == std::string_view::npos ? first : rest.find('$', first + 1);
    if (second == std::string_view::npos)
        return false;
    int iterations = 0;
    const std::string_view count = rest.substr(0, first);
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), iterations);
    // The whole field must be a number: "200000x" parses as 200000 but leaves ptr at the x, so it
    // is refused.
    if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || iterations < 1 || iterations > kMaxIterations)
        return false;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (!FromHex(rest.substr(first + 1, second - first - 1), salt) || !FromHex(rest.substr(second + 1), expected)
        || salt.empty() || expected.size() != kHashBytes)
        return false;
    const Crypto* crypto = LoadCrypto();
    std::vector<unsigned char> hash;
    if (crypto == nullptr || !Derive(*crypto, password, salt, iterations, hash))
        return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies. The length check above
    // ensures that expected holds kHashBytes.
    return crypto->memcmp(hash.data(), expected.data(), kHashBytes) == 0;
}
