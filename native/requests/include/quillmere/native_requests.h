/* The file-saving bridge behind two plain C entry points.
 *
 * The host hands a request (NUL-terminated UTF-8 JSON text: an object with "operation" and "args")
 * to `quillmere_mac_native_request` together with a callback and an opaque context. The entry
 * parses the text on the caller's thread and returns at once; the work itself runs on the main
 * loop. Exactly one answer is delivered per call, through `callback(context, answer)`: compact
 * JSON text {"ok":true,"value":...} or {"ok":false,"error":{"code","message","userCancelled"}}.
 * The answer is allocated with malloc and belongs to the host, which releases it through
 * `quillmere_mac_native_request_free`. A request that is null, not UTF-8 JSON or not an object is
 * answered with the code "invalid_request" before the entry returns, on the caller's thread.
 * Without a callback there is nobody to answer, and the call does nothing.
 */
#ifndef QUILLMERE_NATIVE_REQUESTS_H
#define QUILLMERE_NATIVE_REQUESTS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*quillmere_native_answer_callback)(void* context, char* answer);

void quillmere_mac_native_request(const char* request, quillmere_native_answer_callback callback,
                                  void* context);

/* Frees an answer delivered by `quillmere_mac_native_request`; does nothing for null. */
void quillmere_mac_native_request_free(char* answer);

#ifdef __cplusplus
}
#endif

#endif
