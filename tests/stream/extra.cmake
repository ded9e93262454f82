# The stream tests bind the relay's fixed UDP port 2103 (ffprobe, VLC): one at a time.
set(EXTRA_TEST_PROPERTIES RESOURCE_LOCK udp2103)
