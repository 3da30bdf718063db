/*
 * Loads libmosquitto at run time and hands out one table of its functions, shared by the whole
 * program. The first call to mosquittoApi() opens the library, fills the table name by name and
 * initialises the library; later calls return the same pointer or the same failure. The table is
 * complete or absent, so callers check one pointer and then use its fields freely.
 */
#include "mosquitto_api.h"

#include <QCoreApplication>
#include <QLibrary>

#include <memory>

namespace exam_link {

namespace {

// F is deduced from the table's field, whose type comes from the library's header, so the cast
// follows the declared signature.
template <typename F>
bool resolve(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

std::unique_ptr<MosquittoApi> loadApi(QString& error)
{
    // Kept loaded for the program's life: the connection's thread runs in it.
#ifdef Q_OS_WIN
    // From the program's own folder, where the zip puts it, by its full
    // path: never a mosquitto.dll from the current folder or the PATH.
    static QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/mosquitto"));
#else
    // The 1 asks for the library's major version, on Linux libmosquitto.so.1, which is there
    // without the development package's unversioned link.
    static QLibrary library(QStringLiteral("mosquitto"), 1);
#endif
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    auto api = std::make_unique<MosquittoApi>();
    // The chain stops at the first name not found; the fields after it stay null and the table is
    // dropped.
    const bool all =
        resolve(library, "mosquitto_lib_init", api->lib_init) &&
        resolve(library, "mosquitto_new", api->create) &&
        resolve(library, "mosquitto_destroy", api->destroy) &&
        resolve(library, "mosquitto_threaded_set", api->threaded_set) &&
        resolve(library, "mosquitto_int_option", api->int_option) &&
        resolve(library, "mosquitto_void_option", api->void_option) &&
        resolve(library, "mosquitto_username_pw_set", api->username_pw_set) &&
        resolve(library, "mosquitto_will_set", api->will_set) &&
        resolve(library, "mosquitto_connect_bind_v5", api->connect_bind_v5) &&
        resolve(library, "mosquitto_disconnect", api->disconnect) &&
        resolve(library, "mosquitto_loop", api->loop) &&
        resolve(library, "mosquitto_subscribe", api->subscribe) &&
        resolve(library, "mosquitto_publish", api->publish) &&
        resolve(library, "mosquitto_connect_v5_callback_set", api->connect_v5_callback_set) &&
        resolve(library, "mosquitto_disconnect_v5_callback_set", api->disconnect_v5_callback_set) &&
        resolve(library, "mosquitto_message_callback_set", api->message_callback_set) &&
        resolve(library, "mosquitto_log_callback_set", api->log_callback_set) &&
        resolve(library, "mosquitto_property_add_int32", api->property_add_int32) &&
        resolve(library, "mosquitto_property_free_all", api->property_free_all) &&
        resolve(library, "mosquitto_strerror", api->strerror) &&
        resolve(library, "mosquitto_reason_string", api->reason_string);
    if (!all) {
        error = library.errorString();
        return nullptr;
    }
    // Must precede every other libmosquitto call; doing it here means nobody can hold the table
    // before it has run.
    api->lib_init();
    return api;
}

}  // namespace

const MosquittoApi* mosquittoApi(QString* error)
{
    static QString loadError;
    // Runs once, even with callers on several threads. A failure is kept too: calling start()
    // again reports the same reason without another try.
    static const std::unique_ptr<MosquittoApi> loaded = loadApi(loadError);
    if (error)
        *error = loadError;
    return loaded.get();
}

}  // namespace exam_link
