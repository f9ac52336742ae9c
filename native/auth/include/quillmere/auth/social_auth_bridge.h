/* The native sign-in bridge's two plain entry points.
 *
 * `quillmere_mac_social_auth` takes a NUL-terminated UTF-8 JSON request (may be null), returns
 * at once and calls `callback(context, answer)` exactly once: on the calling thread before it
 * returns when the request cannot be read, otherwise later on the main loop. The answer is a
 * NUL-terminated UTF-8 JSON envelope owned by the receiver, who releases it with
 * `quillmere_mac_social_auth_free`; it may be null when no memory was left for it. */
#ifndef QUILLMERE_AUTH_SOCIAL_AUTH_BRIDGE_H
#define QUILLMERE_AUTH_SOCIAL_AUTH_BRIDGE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*quillmere_social_auth_callback)(void* context, char* answer);

void quillmere_mac_social_auth(const char* request, quillmere_social_auth_callback callback,
                               void* context);
void quillmere_mac_social_auth_free(char* answer);

#ifdef __cplusplus
}
#endif

#endif
