function check_example ()
  % The main job as scripts/example runs it, into a folder of its own: it
  % must finish (its two routes agreeing, its Toeplitz solves accurate) and
  % write the three pictures as PNG files.
  d = tempname ();
  mkdir (d);
  unwind_protect
    selvane_example (d, 50000);        % the Toeplitz row at n = 10^6 is the demo's, not the test's
    for name = {'selvane-time.png', 'selvane-error.png', 'selvane-toeplitz.png'}
      f = fullfile (d, name{1});
      fid = fopen (f, 'r');
      expect (fid >= 0, '%s was not written', f);
      magic = fread (fid, 8, 'uint8')';
      fclose (fid);
      expect (isequal (magic, [137 80 78 71 13 10 26 10]), '%s is not a PNG file', f);
    end
  unwind_protect_cleanup
    confirm_recursive_rmdir (false, 'local');
    rmdir (d, 's');
  end_unwind_protect
end
