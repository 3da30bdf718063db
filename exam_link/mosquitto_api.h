#pragma once

// The functions of libmosquitto the link calls, looked up once when the first
// connection is made. The header gives their types; nothing links against
// the library, so a single timer never loads it (nor the OpenSSL it uses).

#include <QString>

#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace exam_link {

struct MosquittoApi {
    decltype(&mosquitto_lib_init) lib_init;
    decltype(&mosquitto_new) create;
    decltype(&mosquitto_destroy) destroy;
    decltype(&mosquitto_threaded_set) threaded_set;
    decltype(&mosquitto_int_option) int_option;
    decltype(&mosquitto_void_option) void_option;
    decltype(&mosquitto_username_pw_set) username_pw_set;
    decltype(&mosquitto_will_set) will_set;
    decltype(&mosquitto_connect_bind_v5) connect_bind_v5;
    decltype(&mosquitto_disconnect) disconnect;
    decltype(&mosquitto_loop) loop;
    decltype(&mosquitto_subscribe) subscribe;
    decltype(&mosquitto_publish) publish;
    decltype(&mosquitto_connect_v5_callback_set) connect_v5_callback_set;
    decltype(&mosquitto_disconnect_v5_callback_set) disconnect_v5_callback_set;
    decltype(&mosquitto_message_callback_set) message_callback_set;
    decltype(&mosquitto_log_callback_set) log_callback_set;
    decltype(&mosquitto_property_add_int32) property_add_int32;
    decltype(&mosquitto_property_free_all) property_free_all;
    decltype(&mosquitto_strerror) strerror;
    decltype(&mosquitto_reason_string) reason_string;
};

// Null with the reason when libmosquitto cannot be loaded.
const MosquittoApi* mosquittoApi(QString* error = nullptr);

}  // namespace exam_link
