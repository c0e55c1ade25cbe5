/*
 * Makes the install cookie and keeps one InstallCheck component alive. CookieCreate answers the
 * stored value if there is one; otherwise random draws and the local time go through PlainCookie,
 * the result is enciphered, and it is handed out only once it has been stored. The time-out
 * watching is passed on to RequestWatch with this class's own flag.
 */
#include "net/InstallCheck.h"

#include <ctime>
#include <random>

#include "net/RequestWatch.h"
#include "platform/core/Log.h"
#include "platform/core/Md5.h"
#include "platform/scene/Engine.h"
#include "storage/Crypt.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net {

using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(InstallCheck, platform::Component) {}

namespace {

// Gives 14 digits without separators: 5 March 2024, 09:07:02 becomes "20240305090702".
std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &local);
    return buf;
}

// Inclusive range, from the engine's random numbers when an engine runs.
int Draw(int min, int max) {
    if (platform::Engine* engine = platform::Engine::TryInstance()) {
        // The + 1 brings max into the engine's range, whereas uniform_int_distribution below
        // already includes both its ends.
        return engine->Rng().Range(min, max + 1);
    }
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(min, max)(gen);
}

}  // namespace

InstallCheck::~InstallCheck() {
    // A second component being destroyed must not clear the pointer to the registered one.
    if (instance_ == this) instance_ = nullptr;
}

InstallCheck* InstallCheck::instance() {
    if (instance_) return instance_;
    platform::Engine& engine = platform::Engine::Instance();
    platform::GameObject* object = engine.Find(OBJECT_NAME, false);
    InstallCheck* found = object ? object->GetComponent<InstallCheck>() : nullptr;
    if (!found) {
        object = engine.Persistent().CreateObject(OBJECT_NAME);
        found = object->AddComponent<InstallCheck>();
    }
    object->DontDestroyOnLoad();
    instance_ = found;
    return instance_;
}

std::string InstallCheck::PlainCookie(int first, int second, int third, const std::string& time) {
    // The parts are joined without separators: 150, 350, 550 and "20240305090702" give
    // "15035055020240305090702".
    std::string seed = StringBuilder(first) + StringBuilder(second) + StringBuilder(third) + time;
    // Digits 2 to 21 of the 32-digit digest.
    return COOKIE_PREFIX + platform::Md5::Hex(seed).substr(1, COOKIE_DIGITS);
}

std::string InstallCheck::CookieCreate() {
    if (Prefs::Has(PrefKeys::COOKIE)) return Prefs::Get(PrefKeys::COOKIE);
    std::string plain =
        PlainCookie(Draw(100, 200), Draw(300, 400), Draw(500, 600), LocalTimeStamp());
    auto enciphered = storage::Crypt::Encrypt(plain);
    if (!enciphered) {
        platform::Log::Error("InstallCheck: the install cookie cannot be made: " +
                             std::string(storage::CryptErrorMessage(enciphered.error())));
        return "";
    }
    // Without a successful store the next call would draw a different cookie, so the caller gets
    // an empty text rather than a value that would not last.
    if (!Prefs::Set(PrefKeys::COOKIE, *enciphered)) return "";
    return *enciphered;
}

Routine InstallCheck::ICheck() {
    co_return;
}

Routine InstallCheck::IEexecution() {
    Routine check = ICheck();
    co_await check;
}

Routine InstallCheck::ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                 float timeout) {
    Routine watch = RequestWatch::Watch(std::move(www), timeout, IsTimeout);
    co_await watch;
}

}  // namespace net
