function expect_error (nout, args, message)
  % The call must fail with exactly this message (Octave puts the name of
  % the MEX-file in front of it), leave its inputs unchanged and leave
  % Octave able to make a good call at once.
  [~, err] = call_selvane (nout, args);
  expect (! isempty (err), 'no error, expected "%s"', message);
  expect (any (strcmp (err.message, {message, ['selvane: ' message]})), ...
          'error "%s", expected "%s"', err.message, message);
  p = draw_mode1 (1, 1, 1, 2);
  [out, err] = call_selvane (5, {1, 1, 1, p.x, p.y, p.G, p.B, 0, 1});
  expect (isempty (err) && out{5} == 0, 'a good call failed after "%s"', message);
end
