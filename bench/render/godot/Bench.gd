# The scene of bench/raw/BenchScene.h in Godot: at 1280 x 720, 1,000 turning, scaled, tinted
# sprites of the same 64 x 64 picture and 100 polylines of 64 points with a two-colour
# gradient, from the same random numbers. Prints one line in Google Benchmark's CSV form: the
# wall-clock milliseconds a frame over --seconds=S (after a second of warming up; its CPU time
# column is left empty), then quits.
# The picture: --picture=PATH (the engine's benchmark writes it); --shot=PATH saves the last
# frame, to see that it shows what the others do.
extends Node2D

const WIDTH = 1280
const HEIGHT = 720
const PIXELS_PER_UNIT = HEIGHT / 10.0
const SPRITES = 1000
const LINES = 100
const LINE_POINTS = 64
const LINE_WIDTH = 0.05  # world units
const TURN_PER_FRAME = 1.5  # degrees

var rng_state = 12345
var sprites = []
var seconds = 1.0
var shot = ""
var warm_until = 0
var started = 0
var frames = 0

func next(a, b):
	rng_state = (rng_state * 1664525 + 1013904223) & 0xFFFFFFFF
	return a + (b - a) * float(rng_state >> 8) / float(1 << 24)

func to_screen(x, y):
	return Vector2(WIDTH / 2.0 + x * PIXELS_PER_UNIT, HEIGHT / 2.0 - y * PIXELS_PER_UNIT)

func _ready():
	var picture = ""
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--seconds="):
			seconds = float(arg.substr(10))
		elif arg.begins_with("--shot="):
			shot = arg.substr(7)
		elif arg.begins_with("--picture="):
			picture = arg.substr(10)
	var image = Image.new()
	if image.load(picture) != OK:
		printerr("the picture cannot be read: ", picture)
		get_tree().quit(1)
		return
	var texture = ImageTexture.new()
	texture.create_from_image(image, Texture.FLAG_FILTER)
	for i in range(SPRITES):
		var x = next(-8.5, 8.5)
		var y = next(-4.5, 4.5)
		var degrees = next(0, 360)
		var scale = next(0.5, 1.5)
		var s = Sprite.new()
		s.texture = texture
		s.position = to_screen(x, y)
		s.rotation_degrees = -degrees
		# The picture at 100 pixels a world unit.
		s.scale = Vector2.ONE * scale * PIXELS_PER_UNIT / 100.0
		s.modulate = Color(next(0.5, 1), next(0.5, 1), next(0.5, 1), next(0.6, 1))
		add_child(s)
		sprites.append(s)
	var gradient = Gradient.new()
	gradient.set_color(0, Color(1, 0.2, 1, 1))
	gradient.set_color(1, Color(1, 1, 0, 1))
	for i in range(LINES):
		var line = Line2D.new()
		line.width = LINE_WIDTH * PIXELS_PER_UNIT
		line.gradient = gradient
		for k in range(LINE_POINTS):
			var x = -8 + 16 * float(k) / (LINE_POINTS - 1)
			var y = -4.5 + 9 * float(i) / (LINES - 1) + 0.3 * sin(float(k) * 0.35 + float(i))
			line.add_point(to_screen(x, y))
		add_child(line)
	warm_until = OS.get_ticks_usec() + 1000000

func _process(_delta):
	for s in sprites:
		s.rotation_degrees -= TURN_PER_FRAME
	var now = OS.get_ticks_usec()
	if now < warm_until:
		return
	if started == 0:
		started = now
		return
	frames += 1
	if now - started >= seconds * 1000000:
		var ms = (now - started) / 1000.0 / frames
		var driver = "GLES3" if OS.get_current_video_driver() == OS.VIDEO_DRIVER_GLES3 else "GLES2"
		var name = "BM_Godot_" + driver + "/real_time"
		if shot != "":
			var frame = get_viewport().get_texture().get_data()
			frame.flip_y()
			frame.save_png(shot)
		print("\"", name, "\",", frames, ",", ms, ",,ms,,,,,")
		get_tree().quit()
