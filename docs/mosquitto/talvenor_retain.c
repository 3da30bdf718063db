/* A Mosquitto 2.0 plugin for Talvenor Countdown's exams: only the office's
 * account leaves messages on the broker. A room's account is a pupil's
 * account; with it, anything retained (a status under ever new screen
 * names, under ever new exam names) would stay in the broker's memory and
 * database for good. The broker passes such a message on as sent, without
 * keeping it.
 *
 * Build and install on the broker (Debian: apt install mosquitto-dev gcc):
 *   gcc -O2 -Wall -fPIC -shared talvenor_retain.c -o /usr/lib/mosquitto/talvenor_retain.so
 * then in /etc/mosquitto/conf.d/talvenor.conf:
 *   plugin /usr/lib/mosquitto/talvenor_retain.so
 *   plugin_opt_office office        (the office's account; "office" when not given)
 *
 * A room's last will is not such a message: the broker keeps a retained
 * will that a room sets. See docs/EXAMS.md.
 */
#include <stdbool.h>
#include <string.h>

#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>

static mosquitto_plugin_id_t *plugin;
static char office[65] = "office";

static int on_message(int event, void *event_data, void *user_data)
{
    struct mosquitto_evt_message *message = event_data;
    const char *account = mosquitto_client_username(message->client);

    (void)event;
    (void)user_data;
    if (message->retain && (account == NULL || strcmp(account, office) != 0))
        message->retain = false;
    return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_version(int count, const int *versions)
{
    for (int i = 0; i < count; i++)
        if (versions[i] == 5)
            return 5;
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t *id, void **user_data, struct mosquitto_opt *options,
                          int option_count)
{
    (void)user_data;
    for (int i = 0; i < option_count; i++) {
        if (strcmp(options[i].key, "office") != 0)
            continue;
        if (strlen(options[i].value) >= sizeof office) {
            mosquitto_log_printf(MOSQ_LOG_ERR, "talvenor_retain: the office's account name is too long");
            return MOSQ_ERR_INVAL;
        }
        strcpy(office, options[i].value);
    }
    plugin = id;
    mosquitto_log_printf(MOSQ_LOG_NOTICE, "talvenor_retain: only %s leaves retained messages", office);
    return mosquitto_callback_register(plugin, MOSQ_EVT_MESSAGE, on_message, NULL, NULL);
}

int mosquitto_plugin_cleanup(void *user_data, struct mosquitto_opt *options, int option_count)
{
    (void)user_data;
    (void)options;
    (void)option_count;
    return mosquitto_callback_unregister(plugin, MOSQ_EVT_MESSAGE, on_message, NULL);
}
