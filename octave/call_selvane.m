function [out, err] = call_selvane (nout, args)
  % Calls selvane with the inputs in cell array args and nout outputs.
  % Returns the outputs (a cell) and the error raised, if any ([] if none).
  % Checks that the caller's arrays are unchanged afterwards, whatever the
  % call did, and that an error is the module's own and carries no other
  % text than its message: an identifier of the module, one line, nothing
  % before it but the MEX-file's name as Octave puts it there, no "error:"
  % of Octave's, no stack or location.
  before = cellfun (@snapshot, args, 'UniformOutput', false);
  out = cell (1, nout);
  err = [];
  try
    if (nout == 0)
      selvane (args{:});
    else
      [out{:}] = selvane (args{:});
    end
  catch e
    err = e;
    text = regexprep (err.message, '^selvane: ', '');
    expect (strncmp (err.identifier, 'selvane:', 8), ...
            'the error "%s" has the identifier "%s", not one of the module''s', err.message, err.identifier);
    expect (! isempty (text) && ! any (text == "\n") && isempty (strfind (text, 'error:')) ...
            && isempty (strfind (text, 'selvane:')), 'the error carries more than a message: "%s"', err.message);
  end
  for i = 1:numel (args)
    expect (isequal (snapshot (args{i}), before{i}), ...
            'input %d was changed by the call', i);
  end
end

function s = snapshot (a)
  % An independent copy of a value: class, shape, complexity and the bits
  % of its parts (fresh storage, so a write into a shared buffer shows).
  s = {class(a), size(a), issparse(a)};
  if (isnumeric (a) || islogical (a))
    s = [s, {iscomplex(a), num2hex(double (real (full (a(:))))), num2hex(double (imag (full (a(:)))))}];
  else
    s = [s, {a}];
  end
end
