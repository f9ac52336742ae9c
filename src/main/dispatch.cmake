# The application's command dispatcher, the native bridge convention and the request channel.
# Included from src/main/CMakeLists.txt.

# The host side of the bridge convention, shared by every command that calls a platform bridge
# (the request channel here, the sign-in command in src/mac_social_auth).
add_library(quillmere_native_bridge STATIC ${CMAKE_CURRENT_LIST_DIR}/native_bridge.cpp)
target_include_directories(quillmere_native_bridge PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(quillmere_native_bridge PUBLIC Boost::headers Threads::Threads)

add_library(quillmere_dispatch STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_channel.cpp)
target_include_directories(quillmere_dispatch PUBLIC
  ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../../shell/include)
target_link_libraries(quillmere_dispatch PUBLIC
  quillmere_native_bridge quillmere_native_requests quillmere_mac_social_auth Boost::headers
  nlohmann_json::nlohmann_json Threads::Threads)
