ardour {
	["type"]    = "dsp",
	name        = "Skerrow MIDI Count",
	category    = "Utility",
	license     = "MIT",
	author      = "MORVEL",
	description = [[Counts the MIDI events that reach it: all of them, and note-ons per key]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

-- shmem: [0] events, [1] note-ons, [2 + key] note-ons of that key
function dsp_init (rate)
	self:shmem ():allocate (130)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)

	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib == ARDOUR.ChanMapping.Invalid then return end

	local shm = self:shmem ()
	local counts = shm:to_int (0):array ()

	for _, e in pairs (bufs:get_midi (ib):table ()) do
		local ev = e:buffer ():array ()
		counts[1] = counts[1] + 1
		if e:size () == 3 and ev[1] >= 0x90 and ev[1] <= 0x9F and ev[3] > 0 then
			counts[2] = counts[2] + 1
			counts[3 + ev[2]] = counts[3 + ev[2]] + 1
		end
	end
end
