-- Run by Ardour's headless Lua session tool: on the Dummy backend, a mono and a
-- stereo audio track each monitor a test tone through the plug-in, with a MIDI
-- counter after it; prints what each counter heard.
--   luasession DawSession.lua <session folder> <seconds>

local folder, seconds = arg[1], tonumber (arg[2] or "3")
assert (folder, "usage: DawSession.lua <session folder> <seconds>")

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "the Dummy backend is not available")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")

assert (create_session (folder, "skerrow", 48000), "no session")

local function add (track, name, kind)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, name, kind, "")
	assert (not proc:isnil (), "plug-in not found: " .. name)
	-- Each goes in front of the one added before it.
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "plug-in not added: " .. name)
	return proc
end

local counters = {}

for _, channels in ipairs ({ 1, 2 }) do
	local track = Session:new_audio_track (channels, 2, nil, 1, "Voice " .. channels, -1, ARDOUR.TrackMode.Normal, true):front ()
	assert (not track:isnil (), "no track")
	counters[channels] = add (track, "Skerrow MIDI Count", ARDOUR.PluginType.Lua)
	add (track, "Skerrow MIDI", ARDOUR.PluginType.VST3)
	add (track, "Skerrow Test Tone", ARDOUR.PluginType.Lua)
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end

ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))

for _, channels in ipairs ({ 1, 2 }) do
	local counts = counters[channels]:to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array ()
	local keys = {}
	for key = 0, 127 do
		if counts[3 + key] > 0 then table.insert (keys, key .. "x" .. counts[3 + key]) end
	end
	print (string.format ("RESULT channels=%d events=%d noteons=%d keys=%s",
	                      channels, counts[1], counts[2], table.concat (keys, ",")))
end

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("RESULT done")
