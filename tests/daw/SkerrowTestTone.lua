ardour {
	["type"]    = "dsp",
	name        = "Skerrow Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "MORVEL",
	description = [[A 220 Hz tone with a few harmonics on every channel, in place of the input]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local rate = 48000
local phase = 0

function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	local start = phase
	for c = 1, #outs do
		local o = outs[c]:array ()
		local p = start
		for s = 1, n_samples do
			local x = 0
			for h = 1, 5 do x = x + 0.3 / h * math.sin (p * h) end
			o[s] = x
			p = p + 2 * math.pi * 220 / rate
		end
		phase = p % (2 * math.pi)
	end
end
